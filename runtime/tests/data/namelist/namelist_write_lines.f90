program nmw2
  implicit none
  integer :: i, ia(30), ib(30), i8a(1)
  real :: ra(12)
  double precision :: da(8)
  logical :: la(60)
  character(len=10) :: ta(10)
  character(len=100) :: long
  real :: rr(6)
  namelist /g/ i, ia, ib, ra, da, la, ta, long, rr
  i = 1
  do i = 1, 30
    ia(i) = i
    ib(i) = i * 1000000
  end do
  i = 7
  do i = 1, 12
    ra(i) = real(i) / 3.0
  end do
  do i = 1, 8
    da(i) = dble(i) / 3.0d0
  end do
  do i = 1, 60
    la(i) = mod(i, 2) == 0
  end do
  do i = 1, 10
    write(ta(i), '(A,I0)') 'it''s', i
  end do
  i = 7
  long = 'x'
  rr = (/ 1.0, 1.0, 2.0, 2.0, 2.0, 1.0 /)
  open(10, file='nmw2.out', status='replace', delim='apostrophe')
  write(10, nml=g)
  close(10)
  open(10, file='nmw2q.out', status='replace')
  write(10, nml=g)
  close(10)
end program
