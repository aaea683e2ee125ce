! Writes the fixtures pliv_gfortran.txt (lines 1-3), pliv_time_only_gfortran.txt
! (line 4) and kr_gfortran.txt (the rest): gfortran -O0 this.f90 && ./a.out
program p
  implicit none
  real :: t, v(250), s(32)
  integer :: i, q
  t = 12.3456
  do i = 1, 250
    v(i) = (real(i) - 125.0) / 7.0 * 1000.0
  end do
  write(*,'(F11.3,100(1PE13.5))') t, v(1:100)
  write(*,'(11X,100(1PE13.5))') v(101:200)
  write(*,'(11X,100(1PE13.5))') v(201:250)
  write(*,'(F11.3,100(1PE13.5))') t
  do i = 1, 8
    do q = 1, 4
      s(4*(i-1)+q) = v(i)
    end do
  end do
  write(*,'(6E12.5)') s
end program
