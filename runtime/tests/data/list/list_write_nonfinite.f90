program ldw2
  implicit none
  real :: z, inf, nan
  double precision :: dz, dinf
  z = 0.0
  inf = 1.0/z
  nan = z/z
  dz = 0.0d0
  dinf = 1.0d0/dz
  open(10, file='ldw2.out', status='replace')
  write(10,*) inf, -inf, nan
  write(10,*) dinf, -dinf
  write(10,*) 999999999.0, 99999999.0, 0.0999999999, 0.1
  write(10,*) 9.99999999d15, 9.99999999999999999d16, 1d16, 1d17, 0.1d0
  write(10,*) (1.0d0, 2.0d0)
  write(10,*) 1.0, (2.0,3.0), 'tx', (4.0,5.0)
  close(10)
end program
