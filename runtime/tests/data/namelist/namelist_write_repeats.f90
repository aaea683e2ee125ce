program nmw3
  implicit none
  integer :: i, ia(20), iz(0), ic(12)
  complex :: ca(7)
  character(len=2) :: tb(8)
  namelist /rep/ ia, iz, ca, tb, ic
  ia = (/ 1,1,2,3,3,3,4,5,6,7,7,8,9,10,11,12,12,12,12,13 /)
  do i = 1, 7
    ca(i) = cmplx(real(i), -real(i))
  end do
  tb = (/ 'a ','b ','b ','c ','d ','e ','f ','g ' /)
  ic = 0; ic(12) = 5
  open(10, file='nmw3.out', status='replace', delim='apostrophe')
  write(10, nml=rep)
  close(10)
end program
