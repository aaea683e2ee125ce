program nmw
  implicit none
  type box
    real :: x_min, x_max
  end type
  integer :: n, iarr(5), m2(2,3)
  integer(8) :: big
  real :: x, xs(0:6)
  double precision :: d, ds(3)
  logical :: flag, fl(4)
  character(len=8) :: title
  character(len=3) :: names(3)
  complex :: c
  type(box) :: db(2)
  namelist /group/ n, big, x, d, flag, title, c, iarr, xs, ds, fl, names, m2, db
  n = 3; big = -12345678901_8; x = 1.5; d = 0.1d0; flag = .true.
  title = "it's"; c = (1.0, -2.0)
  iarr = (/ 1, 1, 1, 2, 2 /)
  xs = 0.0; xs(3) = 2.5
  ds = (/ 1.0d0, 2.0d0, 2.0d0 /)
  fl = (/ .true., .false., .false., .false. /)
  names = (/ 'ab ', 'ab ', 'c  ' /)
  m2 = reshape((/ 1, 2, 3, 4, 5, 6 /), (/ 2, 3 /))
  db(1)%x_min = -1.0; db(1)%x_max = 1.0; db(2)%x_min = -1.0; db(2)%x_max = 3.0
  open(10, file='nmw.out', status='replace', delim='apostrophe')
  write(10, nml=group)
  close(10)
end program
