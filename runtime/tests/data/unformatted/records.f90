! Writes or checks the unformatted sequential records that the runtime's
! tests compare with: "records write FILE" writes them, "records read FILE"
! reads a file back (one written by the runtime) and prints OK or the record
! that differs. Built with -fmax-subrecord-length=8 it writes the same
! records split into sub-records of at most 8 bytes.
program records
  implicit none
  character(len=16) :: mode
  character(len=256) :: path
  integer :: i, n, ios
  integer :: i1, i2
  real :: r1, a(5)
  double precision :: d1
  logical :: l1, l2
  character(len=8) :: name
  complex :: c1
  double complex :: z1
  integer(kind=8) :: k1

  call get_command_argument(1, mode)
  call get_command_argument(2, path)
  if (mode == 'write') then
    open(10, file=trim(path), form='unformatted', access='sequential', status='replace')
    write(10) 42, -7, 1.5, 2.25d0, .true., .false.
    name = 'PANEL'
    write(10) name, 3
    write(10) (1.0, -2.0), (3d0, 4d0)
    write(10)
    write(10) 5, (0.1 * i, i = 1, 5)
    write(10) 1234567890123_8
    close(10)
  else
    open(10, file=trim(path), form='unformatted', access='sequential', status='old')
    read(10, iostat=ios) i1, i2, r1, d1, l1, l2
    if (ios /= 0 .or. i1 /= 42 .or. i2 /= -7 .or. r1 /= 1.5 .or. d1 /= 2.25d0 &
        .or. .not. l1 .or. l2) stop 'record 1 differs'
    name = 'x'
    read(10, iostat=ios) name, n
    if (ios /= 0 .or. name /= 'PANEL' .or. n /= 3) stop 'record 2 differs'
    read(10, iostat=ios) c1, z1
    if (ios /= 0 .or. c1 /= (1.0, -2.0) .or. z1 /= (3d0, 4d0)) stop 'record 3 differs'
    read(10, iostat=ios)
    if (ios /= 0) stop 'record 4 differs'
    read(10, iostat=ios) n, (a(i), i = 1, n)
    if (ios /= 0 .or. n /= 5) stop 'record 5 differs'
    do i = 1, 5
      if (a(i) /= 0.1 * i) stop 'record 5 differs'
    end do
    read(10, iostat=ios) k1
    if (ios /= 0 .or. k1 /= 1234567890123_8) stop 'record 6 differs'
    read(10, iostat=ios) n
    if (ios >= 0) stop 'no end of file after record 6'
    close(10)
    print '(a)', 'OK'
  end if
end program records
