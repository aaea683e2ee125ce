! Writes header_records.txt, the free-format and formatted header records of
! the solver's result files as GNU Fortran lays them out: the zone records of
! point files (0 and 1 points, 10 steps), a one-line header, the
! panel-pressure and byu headers, the added-resistance header (10 steps), the
! location count and the positions of 34 and of 2 located forces (1PE14.6,
! 100 to a line), an empty position list and the zone record of the point
! forces of two points (10 steps). Built with gfortran once; the
! file is the test's fixture.
program write_header_records
  implicit none
  integer :: i
  real :: p(102)
  open(10, file='header_records.txt', status='replace')
  write(10, *) 'zone i=', 0, ' j=', 10
  write(10, *) 'zone i=', 1, ' j=', 10
  write(10, *) 'point forces'
  write(10, '(A17,I6,I7)') 'Panels and steps:', 1234, 100
  write(10, '(2I8)') 11, 4800
  write(10, *) 12, 10
  write(10, *) 34
  do i = 1, 102
    p(i) = (-1.0)**i * 0.37 * real(i)**2
  end do
  write(10, '(1P100E14.6)') (p(i), i = 1, 102)
  write(10, '(1P100E14.6)') 1.0, -250.0, 0.0, 1.0e-7, 3.5e12, -0.0
  write(10, '(1P100E14.6)')
  write(10, *) 'zone i=', 2, ' j=', 10
  close(10)
end program write_header_records
