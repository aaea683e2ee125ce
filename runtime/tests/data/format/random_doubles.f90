! Random DOUBLE PRECISION values: bit pattern, formatted line and list-directed
! record. random_doubles.txt keeps every 200th value of the three files this
! writes, as triples of lines (gfortran 12.2: gfortran -O1 random_doubles.f90).
program gend
  implicit none
  integer :: i, n
  double precision :: d
  integer(8) :: bits
  n = 200000
  open(10, file='dbits.txt')
  open(11, file='fd_e.txt')
  open(12, file='fd_list.txt')
  call srand(777)
  do i = 1, 2*n
    if (i <= n) then
      bits = int(rand()*2147483647.0d0,8)*4294967296_8 + int(rand()*4294967295.0d0,8)
      d = transfer(bits, d)
      if (d /= d) cycle
      if (abs(d) > huge(d)) cycle
    else
      d = (rand()-0.5d0) * 10.0d0**(int(rand()*30.0)-15)
      bits = transfer(d, bits)
    end if
    write(10,'(I22)') bits
    write(11,'(1PE25.16E3,1X,F22.6,1X,G24.15,1X,ES23.15E3)') d, d, d, d
    write(12,*) d
  end do
end program
