! Reference for the toolkit's report of the numeric model, written with the
! compiler's own intrinsics and edit descriptors. The "double precision"
! variable is a default real, as in the report being checked.
program machine_report
  implicit none
  real :: x, xd
  integer :: is, ik, id, n, k, v, p
  write(6,'(5X)')
  write(6,'(5X,A)') '==== Default Real (single precision) ==== '
  write(6,'(5X,A,I10)') 'DIGITS(x)       : ', digits(x)
  write(6,'(5X,A,1PE13.5)') 'EPSILON(x)      : ', epsilon(x)
  write(6,'(5X,A,1PE13.5)') 'HUGE(x)         : ', huge(x)
  write(6,'(5X,A,1PE13.5)') 'TINY(x)         : ', tiny(x)
  write(6,'(5X,A,I10)') 'MAXEXPONENT(x)  : ', maxexponent(x)
  write(6,'(5X,A,I10)') 'MINEXPONENT(x)  : ', minexponent(x)
  write(6,'(5X,A,I10)') 'PRECISION(x)    : ', precision(x)
  write(6,'(5X,A,I10)') 'RADIX(x)        : ', radix(x)
  write(6,'(5X,A,I10)') 'RANGE(x)        : ', range(x)
  write(6,'(5X,A,I10)') 'KIND(x)         : ', kind(x)
  n = 0
  do
    n = n + 1
    if (int(real(n)) /= n) then
      write(6,'(5X,A,I10)') 'Accurate int(real): ', n - 1
      exit
    else if (nint(real(n)) /= n) then
      write(6,'(5X,A,I10)') 'Accurate nint(real): ', n - 1
      exit
    end if
  end do
  write(6,'(5X)')
  write(6,'(5X,A)') '===== Double Precision ===== '
  write(6,'(5X,A,I10)') 'DIGITS(xd)      : ', digits(xd)
  write(6,'(5X,A,1PE13.5)') 'EPSILON(xd)     : ', epsilon(xd)
  write(6,'(5X,A,1PE13.5)') 'HUGE(xd)        : ', huge(xd)
  write(6,'(5X,A,1PE13.5)') 'TINY(xd)        : ', tiny(xd)
  write(6,'(5X,A,I10)') 'MAXEXPONENT(xd) : ', maxexponent(xd)
  write(6,'(5X,A,I10)') 'MINEXPONENT(xd) : ', minexponent(xd)
  write(6,'(5X,A,I10)') 'PRECISION(xd)   : ', precision(xd)
  write(6,'(5X,A,I10)') 'RADIX(xd)       : ', radix(xd)
  write(6,'(5X,A,I10)') 'RANGE(xd)       : ', range(xd)
  write(6,'(5X,A,I10)') 'KIND(xd)        : ', kind(xd)
  write(6,'(5X)')
  write(6,'(5X,A)') '===== Single Integer ===== '
  write(6,'(5X,A,I10)') 'DIGITS(is)      : ', digits(is)
  write(6,'(5X,A,I20)') 'HUGE(is)        : ', huge(is)
  write(6,'(5X,A,I10)') 'RANGE(is)       : ', range(is)
  write(6,'(5X,A,I10)') 'KIND(is)        : ', kind(is)
  write(6,'(5X)')
  write(6,'(5X,A)') '===== Default Integer ===== '
  write(6,'(5X,A,I10)') 'DIGITS(ik)      : ', digits(ik)
  write(6,'(5X,A,I20)') 'HUGE(ik)        : ', huge(ik)
  write(6,'(5X,A,I10)') 'RANGE(ik)       : ', range(ik)
  write(6,'(5X,A,I10)') 'KIND(ik)        : ', kind(ik)
  write(6,'(5X)')
  write(6,'(5X,A)') '===== Large  Integer ===== '
  write(6,'(5X,A,I10)') 'DIGITS(id)      : ', digits(id)
  write(6,'(5X,A,I20)') 'HUGE(id)        : ', huge(id)
  write(6,'(5X,A,I10)') 'RANGE(id)       : ', range(id)
  write(6,'(5X,A,I10)') 'KIND(id)        : ', kind(id)
  p = 1
  do k = 1, 9
    p = p * 10
    v = 9 * p
    write(6,'(5X,A,I2,A,I20)') 'VALUE 9*10**', k, ' :', v
  end do
end program
