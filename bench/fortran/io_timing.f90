! The GNU Fortran side of compare-with-gfortran: the same statements as
! bench/format_bench.cpp, one per value, to a file in the current directory.
! Prints "<case> <ns per value>" per line.
program io_timing
  implicit none
  integer, parameter :: n = 1000000
  real(8), allocatable :: v(:), back(:)
  integer(8) :: t0, t1, rate
  integer :: i, u
  allocate(v(n), back(n))
  do i = 1, n
    v(i) = 1.0d3 * sin(0.01d0 * (i - 1)) * exp(-1d-6 * (i - 1))
  end do

  open(newunit=u, file='fortran_format.txt', status='replace')
  call system_clock(t0, rate)
  do i = 1, n
    write(u, '(1PE16.8)') v(i)
  end do
  close(u)
  call system_clock(t1)
  call report('format_1pe16_8_write', t1 - t0, rate)

  open(newunit=u, file='fortran_list.txt', status='replace')
  call system_clock(t0)
  do i = 1, n
    write(u, *) v(i)
  end do
  close(u)
  call system_clock(t1)
  call report('list_write', t1 - t0, rate)

  open(newunit=u, file='fortran_list.txt', status='old')
  call system_clock(t0)
  do i = 1, n
    read(u, *) back(i)
  end do
  close(u)
  call system_clock(t1)
  call report('list_read', t1 - t0, rate)
contains
  subroutine report(name, ticks, rate)
    character(len=*), intent(in) :: name
    integer(8), intent(in) :: ticks, rate
    write(*, '(A,1X,F10.1)') name, real(ticks, 8) / real(rate, 8) * 1d9 / n
  end subroutine
end program
