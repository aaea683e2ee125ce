program nmr
  implicit none
  type box
    real :: x_min, x_max
  end type
  integer :: n, ia(5), m(2,3), ios
  real :: x, xs(0:4)
  double precision :: d
  logical :: flag, fl(3)
  character(len=6) :: title
  character(len=3) :: names(3)
  complex :: c
  type(box) :: db(2)
  character(len=200) :: msg, fname
  namelist /grp/ n, ia, m, x, xs, d, flag, fl, title, names, c, db
  call get_command_argument(1, fname)
  n = -1; ia = -1; m = -1; x = -1; xs = -1; d = -1; flag = .false.; fl = .false.
  title = 'none'; names = 'nn'; c = (0.,0.); db(1)%x_min = -9; db(1)%x_max = -9; db(2) = db(1)
  open(10, file=fname, status='old', delim='apostrophe')
  msg = ''
  read(10, nml=grp, iostat=ios, iomsg=msg)
  print '(A,I0,A,A)', 'ios=', ios, ' msg=', trim(msg)
  write(*, nml=grp)
end program
