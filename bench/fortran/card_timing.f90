! The GNU Fortran side of the card-file benchmark (bench/results_bench.cpp):
! 2.5E5 GCOORD cards written with (A8,1P,4E16.8) and read with (A8,4E16.8),
! and the same name and four reals as unformatted records. Prints
! "<case> <us per record>" per line.
program card_timing
  implicit none
  integer, parameter :: n = 250000
  real :: v(4)
  character(8) :: name
  integer(8) :: t0, t1, rate
  integer :: i, u

  open(newunit=u, file='fortran_cards.FEM', status='replace')
  call system_clock(t0, rate)
  do i = 1, n
    v = [real(i), 0.25 * i, -1.5 * i, 1.0 / i]
    write(u, '(A8,1P,4E16.8)') 'GCOORD  ', v
  end do
  close(u)
  call system_clock(t1)
  call report('cards_write', t1 - t0, rate)

  open(newunit=u, file='fortran_cards.FEM', status='old')
  call system_clock(t0)
  do i = 1, n
    read(u, '(A8,4E16.8)') name, v
  end do
  close(u)
  call system_clock(t1)
  call report('cards_read', t1 - t0, rate)

  open(newunit=u, file='fortran_cards.QIU', status='replace', form='unformatted')
  call system_clock(t0)
  do i = 1, n
    v = [real(i), 0.25 * i, -1.5 * i, 1.0 / i]
    write(u) 'GCOORD  ', v
  end do
  close(u)
  call system_clock(t1)
  call report('records_write', t1 - t0, rate)

  open(newunit=u, file='fortran_cards.QIU', status='old', form='unformatted')
  call system_clock(t0)
  do i = 1, n
    read(u) name, v
  end do
  close(u)
  call system_clock(t1)
  call report('records_read', t1 - t0, rate)
contains
  subroutine report(label, ticks, rate)
    character(*), intent(in) :: label
    integer(8), intent(in) :: ticks, rate
    write(*, '(A,1X,F8.3)') label, 1.0d6 * real(ticks, 8) / real(rate, 8) / n
  end subroutine report
end program card_timing
