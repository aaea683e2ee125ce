! The GNU Fortran side of the toolkit's load benchmark: reads the card files
! named on the command line line by line with READ(u,'(A8,4E16.8)'), as
! often as it takes to run a second, and prints
! "model_read <wall ns per line> <processor ns per line>".
program model_read_timing
  implicit none
  character(len=512) :: name
  character(len=8) :: card
  real :: v(4)
  integer(8) :: t0, t1, rate, lines
  real(8) :: c0, c1
  integer :: i, u, ios, nfiles, passes
  nfiles = command_argument_count()
  lines = 0
  passes = 0
  call system_clock(t0, rate)
  call cpu_time(c0)
  do
    do i = 1, nfiles
      call get_command_argument(i, name)
      open(newunit=u, file=trim(name), status='old', action='read')
      do
        read(u, '(A8,4E16.8)', iostat=ios) card, v
        if (ios /= 0) exit
        lines = lines + 1
      end do
      close(u)
    end do
    passes = passes + 1
    call system_clock(t1)
    if (t1 - t0 >= rate .and. passes >= 3) exit
  end do
  call cpu_time(c1)
  write(*, '(A,1X,F0.1,1X,F0.1)') 'model_read', 1.0d9 * dble(t1 - t0) / dble(rate) / dble(lines), &
    1.0d9 * (c1 - c0) / dble(lines)
end program
