! Reference card lines of GNU Fortran for the results-file card layout.
! Writes, for single-precision values drawn from a fixed pseudo-random
! sequence (and a few chosen ones), their bit patterns and the lines
! (A8,1P,4E16.8), (8X,1P,4E16.8) and (A8,1P,4E24.16).
program card_reference
  implicit none
  integer, parameter :: nlines = 120
  integer(8) :: state
  integer :: i, k, e
  real :: v(4)
  integer :: bits(4)
  real, parameter :: chosen(16) = [0.0, -0.0, 1.0, -1.0, 0.1, 17.0, 1.5, -2.25, &
       9.99999994e-1, 1.17549435e-38, 3.40282347e+38, -3.40282347e+38, &
       1.0e-10, 123456.789, 99999999.0, 5.0e-39]
  state = 20231017_8
  open(10, file='card_reference.txt', status='replace', form='formatted')
  do i = 1, nlines
    do k = 1, 4
      if (i <= 4) then
        v(k) = chosen(4 * (i - 1) + k)
      else
        state = modulo(state * 6364136223846793005_8 + 1442695040888963407_8, huge(state))
        e = int(modulo(state / 65536_8, 61_8)) - 30
        v(k) = real(modulo(state / 4096_8, 16777216_8)) / 16777216.0 * 10.0**e
        if (modulo(state / 7_8, 2_8) == 1) v(k) = -v(k)
      end if
      bits(k) = transfer(v(k), bits(k))
    end do
    write(10, '(4Z9.8)') bits
    write(10, '(A8,1P,4E16.8)') 'GCOORD  ', v
    write(10, '(8X,1P,4E16.8)') v
    write(10, '(A8,1P,4E24.16)') 'GCOORD  ', v
  end do
  close(10)
end program card_reference
