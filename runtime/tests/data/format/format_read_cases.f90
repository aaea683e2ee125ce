! Values GNU Fortran reads from internal records with a format. Each line:
! format, records (joined by '~'), target type, then the values read (reals
! as their bits) or ERR (iostat > 0) or END (iostat < 0), tab-separated.
!   gfortran -o cases format_read_cases.f90 && ./cases > format_read_cases.txt
program format_read_cases
  implicit none
  call ci('(I5)', '  123', 1); call ci('(I5)', '-0012', 1); call ci('(I5)', '1 2  ', 1)
  call ci('(I5)', '     ', 1); call ci('(I5)', '12a45', 1); call ci('(I5)', '    +', 1)
  call ci('(BZ,I5)', '1 2  ', 1); call ci('(BZ,I5)', '   -1', 1); call ci('(BN,I5)', ' 1 2 ', 1)
  call ci('(I12)', '2147483647', 1); call ci('(I12)', '2147483648', 1); call ci('(I12)', '-2147483648', 1)
  call ci('(I5,I5)', '  1', 2); call ci('(2I3)', '  1,2', 2); call ci('(I3/I3)', '1~2', 2)
  call ci('(I3)', '  1~  2', 2); call ci('(I3/I3)', '  1', 2); call ci('(T3,I2,TL4,I2)', '123456', 2)
  call ci('(2X,I2,1X,I1)', '123456', 2); call ci('(I2)', '', 1); call ci('(G5.0)', '   42', 1)
  call ci('(''ab'',I2)', '1234', 1); call ci('(I3,:,I3)', '  1  2', 1); call ci('(2(I1,1X))', '1 2~3 4', 3)
  call cd('(F10.2)', '12345'); call cd('(F10.2)', '1.5D+03'); call cd('(F10.2)', '1.5+03')
  call cd('(F10.2)', '    '); call cd('(F10.2)', '1.5E'); call cd('(F10.2)', '-.5')
  call cd('(F10.2)', '1e400'); call cd('(F10.2)', '  -inf'); call cd('(F10.2)', '1.5e-3')
  call cd('(F10.2)', '1 . 5'); call cd('(BZ,F6.2)', '1.5   '); call cd('(BZ,F6.2)', ' 1 2  ')
  call cd('(2PF10.0)', '1.5'); call cd('(2PF10.0)', '1.5E2'); call cd('(-1PF10.0)', '1.5')
  call cd('(E12.4)', '  0.1000E+01'); call cd('(E12.4)', '1'); call cd('(D10.2)', '1.5D+03')
  call cd('(G10.3)', '1.5'); call cd('(ES12.3)', '7.302E3'); call cd('(EN12.3)', '-12.5E-3')
  call cd('(F5.1)', '12.345678'); call cd('(F4.0)', '1.5x'); call cd('(F6.3)', '-0')
  call cd('(F3.0)', '1,5'); call cd('(F25.0)', '0.1000000000000000055511151231257827')
  call cs('(F10.0)', '1e-40'); call cs('(F10.0)', '1e39'); call cs('(F10.0)', '0.1')
  call cs('(E15.7)', '3.4028235E+38'); call cs('(F10.0)', '1.5e-45')
  call cl('(L1)', 'T'); call cl('(L7)', '.FALSE.'); call cl('(L3)', '  t'); call cl('(L2)', ' x')
  call cl('(L3)', '   '); call cl('(L5)', '.true'); call cl('(G3.0)', ' F ')
  call ca3('(A5)', 'abcde'); call ca3('(A2)', 'abc'); call ca3('(A)', 'abcdef'); call ca3('(A)', 'a')
  call ca3('(T3,A3)', 'abcdef'); call ca3('(A4)', 'ab')
contains
  subroutine split(recs, r, nr)
    character(len=*), intent(in) :: recs
    character(len=40), intent(out) :: r(4)
    integer, intent(out) :: nr
    integer :: k, p
    nr = 1; p = 1; r = ' '
    do k = 1, len(recs)
      if (recs(k:k) == '~') then
        nr = nr + 1; p = 1
      else
        r(nr)(p:p) = recs(k:k); p = p + 1
      end if
    end do
  end subroutine
  subroutine head(fmt, recs, t)
    character(len=*), intent(in) :: fmt, recs, t
    write(*, '(5A)', advance='no') fmt, achar(9), recs, achar(9), t
  end subroutine
  subroutine status(ios)
    integer, intent(in) :: ios
    if (ios > 0) write(*, '(2A)', advance='no') achar(9), 'ERR'
    if (ios < 0) write(*, '(2A)', advance='no') achar(9), 'END'
    write(*, '(A)') ''
  end subroutine
  ! Records are CHARACTER*40 internal files; the C++ side gets them without
  ! trailing blanks, which a read of a shorter record pads back.
  subroutine ci(fmt, recs, n)
    character(len=*), intent(in) :: fmt, recs
    integer, intent(in) :: n
    character(len=40) :: r(4)
    integer :: nr, ios, v(3), k
    call split(recs, r, nr)
    v = -99
    read(r(1:nr), fmt, iostat=ios) v(1:n)
    call head(fmt, recs, 'I')
    if (ios == 0) then
      do k = 1, n
        write(*, '(A,I0)', advance='no') achar(9), v(k)
      end do
    end if
    call status(ios)
  end subroutine
  subroutine cd(fmt, recs)
    character(len=*), intent(in) :: fmt, recs
    character(len=40) :: r(4)
    integer :: nr, ios
    real(8) :: v
    call split(recs, r, nr)
    read(r(1:nr), fmt, iostat=ios) v
    call head(fmt, recs, 'R8')
    if (ios == 0) write(*, '(A,Z16.16)', advance='no') achar(9), transfer(v, 0_8)
    call status(ios)
  end subroutine
  subroutine cs(fmt, recs)
    character(len=*), intent(in) :: fmt, recs
    character(len=40) :: r(4)
    integer :: nr, ios
    real(4) :: v
    call split(recs, r, nr)
    read(r(1:nr), fmt, iostat=ios) v
    call head(fmt, recs, 'R4')
    if (ios == 0) write(*, '(A,Z8.8)', advance='no') achar(9), transfer(v, 0)
    call status(ios)
  end subroutine
  subroutine cl(fmt, recs)
    character(len=*), intent(in) :: fmt, recs
    character(len=40) :: r(4)
    integer :: nr, ios
    logical :: v
    call split(recs, r, nr)
    read(r(1:nr), fmt, iostat=ios) v
    call head(fmt, recs, 'L')
    if (ios == 0) write(*, '(A,L1)', advance='no') achar(9), v
    call status(ios)
  end subroutine
  subroutine ca3(fmt, recs)
    character(len=*), intent(in) :: fmt, recs
    character(len=40) :: r(4)
    integer :: nr, ios
    character(len=3) :: v
    call split(recs, r, nr)
    v = '???'
    read(r(1:nr), fmt, iostat=ios) v
    call head(fmt, recs, 'A3')
    if (ios == 0) write(*, '(3A)', advance='no') achar(9), '[', v // ']'
    call status(ios)
  end subroutine
end program
