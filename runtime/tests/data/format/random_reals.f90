! Random REAL values: bit pattern, formatted line and list-directed record.
! random_reals.txt keeps every 200th value of the three files this writes,
! as triples of lines (gfortran 12.2: gfortran -O1 random_reals.f90).
program gen
  implicit none
  integer :: i, n
  real :: x
  double precision :: d
  integer(4) :: bits
  integer(8) :: bits8
  n = 200000
  open(10, file='bits.txt')
  open(11, file='f_e.txt')
  open(12, file='f_list.txt')
  call srand(12345)
  do i = 1, n
    bits = int(rand()*65535.0)*65536 + int(rand()*65535.0)
    x = transfer(bits, x)
    if (x /= x) cycle
    if (abs(x) > huge(x)) cycle
    write(10,'(I12)') bits
    write(11,'(1PE16.8,1X,ES15.7,1X,F14.3,1X,G15.7,1X,E12.4E3)') x, x, x, x, x
    write(12,*) x
  end do
  do i = 1, n
    x = real((rand()-0.5d0) * 10.0d0**(int(rand()*24.0)-12))
    if (mod(i,7) == 0) x = real(int(x*1000.0))/8.0
    bits = transfer(x, bits)
    write(10,'(I12)') bits
    write(11,'(1PE16.8,1X,ES15.7,1X,F14.3,1X,G15.7,1X,E12.4E3)') x, x, x, x, x
    write(12,*) x
  end do
end program
