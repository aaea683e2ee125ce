! Writes offbody_half.jouxoff, the off-body point file of a half body in the
! record order the solver reads: counts, output points, user point indices,
! off-body points, stencils (two records each), pairs and the added-resistance
! records. Built with gfortran once; the file is the test's fixture.
program write_jouxoff
  implicit none
  integer :: i
  open(10, file='offbody_half.jouxoff', form='unformatted', status='replace')
  write(10) 3, 2
  do i = 1, 3
    write(10) i, 10 + i, 20 + i, real(i), 0.5 * i, -0.25 * i
  end do
  write(10) 2
  write(10) 3
  write(10) 2
  write(10) 1.0, 2.0, -3.0
  write(10) 4.0, 5.0, -6.0
  write(10) 1
  write(10) 1, 2, 3, 4, 5, 6, 7, 8, 0.125, 0.375, 99
  write(10) 7, 0.75
  write(10) 2
  write(10) 1, 2
  write(10) 3, 4
  write(10) 1
  write(10) 1
  write(10) 0.5, 1.0, 2.0, 3.0
  write(10) 1
  write(10) 0.25, 4.0, 5.0
  close(10)
end program write_jouxoff
