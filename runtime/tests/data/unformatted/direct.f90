! Writes or checks the direct-access file (RECL=12 bytes) of the runtime's
! tests: "direct write FILE" or "direct read FILE" (prints OK or what differs).
! Record 2 is never written.
program direct
  implicit none
  character(len=16) :: mode
  character(len=256) :: path
  integer :: i1, ios
  real :: r1
  logical :: l1
  character(len=12) :: t
  double precision :: d1

  call get_command_argument(1, mode)
  call get_command_argument(2, path)
  if (mode == 'write') then
    open(20, file=trim(path), form='unformatted', access='direct', recl=12, status='replace')
    write(20, rec=1) 1, 2.5, .true.
    write(20, rec=3) 'ABCDEFGHIJKL'
    write(20, rec=4) 6.5d0
    close(20)
  else
    open(20, file=trim(path), form='unformatted', access='direct', recl=12, status='old')
    read(20, rec=4, iostat=ios) d1
    if (ios /= 0 .or. d1 /= 6.5d0) stop 'record 4 differs'
    read(20, rec=1, iostat=ios) i1, r1, l1
    if (ios /= 0 .or. i1 /= 1 .or. r1 /= 2.5 .or. .not. l1) stop 'record 1 differs'
    read(20, rec=3, iostat=ios) t
    if (ios /= 0 .or. t /= 'ABCDEFGHIJKL') stop 'record 3 differs'
    read(20, rec=2, iostat=ios) i1
    if (ios /= 0 .or. i1 /= 0) stop 'record 2 is not empty'
    read(20, rec=5, iostat=ios) i1
    if (ios == 0) stop 'record 5 exists'
    close(20)
    print '(a)', 'OK'
  end if
end program direct
