! Records GNU Fortran's output fields for a table of edit descriptors and
! values. Each line: descriptor kind, w, d, e, k, SP flag, the value's bits
! (kind 8 or kind 4), then the field between brackets.
!   gfortran -o cases edit_fields_cases.f90 && ./cases > edit_fields_cases.txt
program edit_fields_cases
  use, intrinsic :: ieee_arithmetic
  implicit none
  integer, parameter :: nd = 60
  character(len=2) :: kinds(nd)
  integer :: ws(nd), ds(nd), es(nd), ks(nd), sps(nd)
  real(8) :: v(26)
  real(4) :: s(8)
  integer(8) :: iv(9)
  integer :: i, j, n
  character(len=40) :: fmt

  n = 0
  call add('F ', 5, 2, 0, 0, 0); call add('F ', 4, 2, 0, 0, 0); call add('F ', 3, 2, 0, 0, 0)
  call add('F ', 3, 0, 0, 0, 0); call add('F ', 0, 2, 0, 0, 0); call add('F ', 0, 0, 0, 0, 0)
  call add('F ', 8, 0, 0, 0, 0); call add('F ', 12, 3, 0, 0, 0); call add('F ', 1, 0, 0, 0, 0)
  call add('F ', 8, 2, 0, 1, 0); call add('F ', 8, 2, 0, -1, 0); call add('F ', 8, 2, 0, 2, 0)
  call add('F ', 10, 0, 0, -3, 0); call add('F ', 8, 0, 0, -1, 0); call add('F ', 30, 20, 0, 0, 0)
  call add('F ', 8, 2, 0, 0, 1)
  call add('E ', 12, 4, 0, 0, 0); call add('E ', 9, 4, 0, 0, 0); call add('E ', 10, 4, 0, 0, 0)
  call add('E ', 11, 4, 0, 0, 0); call add('E ', 16, 8, 0, 1, 0); call add('E ', 12, 4, 0, -1, 0)
  call add('E ', 12, 4, 0, 2, 0); call add('E ', 12, 4, 0, 3, 0); call add('E ', 12, 4, 0, -3, 0)
  call add('E ', 12, 4, 0, 5, 0); call add('E ', 12, 4, 3, 0, 0); call add('E ', 12, 4, 1, 0, 0)
  call add('E ', 10, 4, 4, 0, 0); call add('E ', 30, 20, 0, 0, 0); call add('E ', 12, 0, 0, 1, 0)
  call add('E ', 0, 3, 0, 0, 0); call add('E ', 12, 4, 0, 0, 1); call add('E ', 16, 8, 0, 1, 1)
  call add('D ', 12, 4, 0, 0, 0); call add('D ', 12, 4, 0, 1, 0)
  call add('ES', 12, 4, 0, 0, 0); call add('ES', 10, 0, 0, 0, 0); call add('ES', 0, 3, 0, 0, 0)
  call add('ES', 12, 4, 1, 0, 0); call add('ES', 14, 6, 0, 0, 0); call add('ES', 12, 4, 0, 0, 1)
  call add('EN', 12, 4, 0, 0, 0); call add('EN', 12, 0, 0, 0, 0); call add('EN', 9, 2, 0, 0, 0)
  call add('EN', 12, 4, 1, 0, 0); call add('EN', 13, 4, 3, 0, 0)
  call add('G ', 12, 4, 0, 0, 0); call add('G ', 12, 4, 3, 0, 0); call add('G ', 12, 4, 1, 0, 0)
  call add('G ', 0, 4, 0, 0, 0); call add('G ', 12, 4, 0, 1, 0); call add('G ', 25, 17, 0, 0, 0)
  call add('G ', 4, 1, 0, 0, 0); call add('G ', 15, 7, 0, 0, 0); call add('G ', 12, 4, 0, 0, 1)
  call add('G ', 9, 4, 0, 0, 0); call add('G ', 14, 5, 0, -1, 0); call add('G ', 10, 1, 0, 0, 0)
  call add('F ', 6, 1, 0, 0, 0)

  v = [0.5d0, 0.125d0, 2.5d0, 0.375d0, -0.0d0, 0.0d0, -0.001d0, 7302d0, 9.995d0, 9.9995d0, &
       0.09999d0, 0.099999d0, 99999.5d0, 1d100, 1d-100, 1d-310, huge(1d0), tiny(1d0), -1234.5d0, &
       1d0, 0.1d0, 123456.7d0, 999.95d0, 0d0, 0d0, 0d0]
  v(24) = ieee_value(1d0, ieee_quiet_nan)
  v(25) = ieee_value(1d0, ieee_positive_inf)
  v(26) = ieee_value(1d0, ieee_negative_inf)
  s = [0.1, 1e-40, huge(1.0), 0.3, 1.5e-45, 16777217.0, -2.5e-3, 0.0]
  s(8) = -s(8)

  do j = 1, n
    call build(j)
    do i = 1, size(v)
      write(*, '(A,1X,I0,1X,I0,1X,I0,1X,I0,1X,I0,1X,A,Z16.16,A)', advance='no') &
        trim(kinds(j)), ws(j), ds(j), es(j), ks(j), sps(j), 'R8 ', transfer(v(i), 0_8), ' ['
      write(*, fmt, advance='no') v(i)
      write(*, '(A)') ']'
    end do
    do i = 1, size(s)
      write(*, '(A,1X,I0,1X,I0,1X,I0,1X,I0,1X,I0,1X,A,Z8.8,A)', advance='no') &
        trim(kinds(j)), ws(j), ds(j), es(j), ks(j), sps(j), 'R4 ', transfer(s(i), 0), ' ['
      write(*, fmt, advance='no') s(i)
      write(*, '(A)') ']'
    end do
  end do

  iv = [0_8, 7_8, -7_8, 12345_8, -12345_8, 2147483647_8, -2147483648_8, huge(0_8), -huge(0_8) - 1]
  call int_fields(5, -1, 0); call int_fields(5, 3, 0); call int_fields(5, 0, 0)
  call int_fields(0, -1, 0); call int_fields(0, 3, 0); call int_fields(1, -1, 0)
  call int_fields(3, -1, 0); call int_fields(6, 6, 0); call int_fields(2, 0, 0)
  call int_fields(0, -1, 1); call int_fields(6, -1, 1); call int_fields(20, -1, 0)
  call int_fields(20, 19, 0)

contains

  subroutine add(k, w, d, e, sc, sp)
    character(len=2), intent(in) :: k
    integer, intent(in) :: w, d, e, sc, sp
    n = n + 1
    kinds(n) = k; ws(n) = w; ds(n) = d; es(n) = e; ks(n) = sc; sps(n) = sp
  end subroutine

  subroutine build(j)
    integer, intent(in) :: j
    character(len=20) :: t
    write(t, '(I0,A,I0,A,I0)') ks(j), 'P,' // trim(kinds(j)), ws(j), '.', ds(j)
    if (es(j) > 0) write(t, '(A,A,I0)') trim(t), 'E', es(j)
    if (sps(j) == 1) then
      fmt = '(SP,' // trim(t) // ')'
    else
      fmt = '(' // trim(t) // ')'
    end if
  end subroutine

  subroutine int_fields(w, m, sp)
    integer, intent(in) :: w, m, sp
    character(len=20) :: t
    integer :: i
    if (m >= 0) then
      write(t, '(A,I0,A,I0)') 'I', w, '.', m
    else
      write(t, '(A,I0)') 'I', w
    end if
    if (sp == 1) then
      fmt = '(SP,' // trim(t) // ')'
    else
      fmt = '(' // trim(t) // ')'
    end if
    do i = 1, size(iv)
      write(*, '(A,1X,I0,1X,I0,1X,I0,1X,I0,A)', advance='no') 'I', w, m, sp, iv(i), ' ['
      write(*, fmt, advance='no') iv(i)
      write(*, '(A)') ']'
    end do
  end subroutine

end program
