program ldw
  implicit none
  integer :: i
  integer(8) :: k
  real :: r(12)
  double precision :: d
  complex :: c
  complex(8) :: cz
  open(10, file='ldw.out', status='replace')
  write(10,*) 1
  write(10,*) -2147483647
  write(10,*) 0, 42, -7
  k = 9223372036854775807_8
  write(10,*) k
  write(10,*) -1_8
  write(10,*) 1.0
  write(10,*) 0.1
  write(10,*) -1.5
  write(10,*) 0.0
  write(10,*) -0.0
  write(10,*) 1.0e10
  write(10,*) 1.0e-5
  write(10,*) 123456789.0
  write(10,*) 0.099999
  write(10,*) 0.1e9, 0.99999999e9, 1.e8, 1.0e9
  write(10,*) huge(1.0), tiny(1.0)
  write(10,*) 1.0d0
  write(10,*) 0.1d0
  write(10,*) 1.0d100, 1.0d-100, -2.5d-3
  write(10,*) huge(1.0d0)
  write(10,*) .true., .false.
  write(10,*) 'abc'
  write(10,*) 'a', 'b'
  write(10,*) 'x=', 1, 'y=', 2.0
  write(10,*) 1, 'z', .true., 'w'
  write(10,*) 2.0, 'after'
  write(10,*) .true., 'txt', .false.
  c = (1.0, -2.0)
  write(10,*) c
  cz = (1.0d0, 0.5d0)
  write(10,*) cz
  do i = 1, 12
    r(i) = real(i) / 3.0
  end do
  write(10,*) r
  write(10,*) (i, i=1,20)
  write(10,*) 'a long text that is definitely longer than eighty characters in total length ok'
  write(10,*) 'short', 'a long text that is definitely longer than eighty characters in total length ok'
  write(10,*) (.true., i=1,50)
  write(10,*)
  write(10,*) ''
  write(10,*) 'with ''quote'''
  d = 3.0d0
  write(10,*) d, d, d, d
  write(10,*) (1.0, i=1,6)
  close(10)
  write(*,*) r
  write(*,*) (i, i=1,20)
end program
