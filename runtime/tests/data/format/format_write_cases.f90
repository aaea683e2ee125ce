! Records GNU Fortran writes for the statements of format_write_test.cpp, in
! the same order; each case starts with a line "=== n".
!   gfortran -o cases format_write_cases.f90 && ./cases > format_write_cases.txt
program format_write_cases
  implicit none
  integer :: n, i, iv(10)
  real(8) :: nan, inf, zero
  character(len=4) :: words(3)
  zero = 0d0
  nan = zero / zero
  inf = 1d0 / zero
  iv = [(i, i = 1, 10)]
  words = ['ab  ', 'cdef', 'g   ']
  n = 0
  call next; write(*,'(1PE16.8)') 7302d0, -1d0
  call next; write(*,'(A,5X)') 'a'
  call next; write(*,'(A,5X,A)') 'a', ']'
  call next; write(*,'(A,T10,A,T3,A)') 'abcdef', 'X', 'YY'
  call next; write(*,'(A,TL20,A)') 'abcdef', 'Z'
  call next; write(*,'(A,TR3,A)') 'ab', 'c'
  call next; write(*,'(I5,'' end'')') 1
  call next; write(*,'(I5,:,'' end'')') 1
  call next; write(*,'(A,(I3))') 'x', 1, 2, 3
  call next; write(*,'(A,2(I3,:,'',''),I2)') 'x', 1, 2, 3, 4, 5
  call next; write(*,'('' hello'')')
  call next; write(*,'(I5)')
  call next; write(*,'(I3,/)') 1
  call next; write(*,'(2I3/I3)') 1, 2, 3, 4
  call next; write(*,'(A3)') 'abcdef'
  call next; write(*,'(A8,A)') 'abc', ']'
  call next; write(*,'(T5,A,T1,A)') 'x', 'y'
  call next; write(*,'(1P,E12.4,F8.3,E12.4)') 1.5, 1.5, 1.5
  call next; write(*,'(1P,2(E12.4))') 1.5, 1.5, 1.5, 1.5
  call next; write(*,'(SP,I4,SS,I4,SP,I4,S,I4)') 1, 2, 3, 4
  call next; write(*,'(G10.3,G5.1,G6.1,G4.1)') 42, .true., 'abc', 7
  call next; write(*,'(2F6.2)') (1.0, -2.0)
  call next; write(*,'(4Hab c,I2)') 5
  call next; write(*,'("a""b",''c''''d'')')
  call next; write(*,'(1X,A,2/,A)') 'p', 'q'
  call next; write(*,'(3(I2,1X),I4)') iv
  call next; write(*,'(2(2(I2),''|''))') iv(1:6)
  call next; write(*,'(5L2)') .true., .false., .true.
  call next; write(*,'(3A4)') words
  call next; write(*,'(A,I0,A)') 'n=', 42, '.'
  call next; write(*,'(I3,F6.2,E9.2)') 12345, 1d10, 1d200
  call next; write(*,'(3F8.3)') nan, inf, -inf
  call next; write(*,'(F6.2,1X,E12.4,1X,ES11.3,1X,EN12.3,1X,D12.4)') -0d0, -0d0, 1d-40, 1234567d0, 0.5d0
  call next; write(*,'(I3,(1PE10.2))') 1, 2.0, 3.0
  call next; write(*,'(1x,10(f8.3))') (0.5d0 * i, i = 1, 12)
  call next; write(*,'(2X,A,T1,I1)') 'abc', 9
contains
  subroutine next
    n = n + 1
    write(*,'(A,I0)') '=== ', n
  end subroutine
end program
