! Prints the integer and fixed-point edit descriptors that the message
! placeholders use, for the values of cmdsys/tests/messages_test.cpp (same
! order), one line "descriptor index [field]" each.
program numeric_fields
  implicit none
  integer, parameter :: ni = 15, nr = 22
  integer :: ivals(ni) = (/ 0, 5, -5, 123, -123, 9999, -999, -1000, 10000, 99999, -99999, &
                            123456, -12345, 2147483647, -2147483647 /)
  real :: rvals(nr) = (/ 0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 0.125, 0.004, -0.004, 980.0, -25.0, &
                         1005.0, 12345.67, -1234.5, 99999.99, 1.0e7, -1.0e6, 0.015, 2.675, &
                         123.455, -0.3, 0.75 /)
  character(len=8) :: ifmt(3) = (/ '(i4)    ', '(i5)    ', '(i6)    ' /)
  character(len=8) :: rfmt(6) = (/ '(f6.0)  ', '(f7.0)  ', '(f7.2)  ', '(f8.2)  ', '(f9.2)  ', '(f6.2)  ' /)
  character(len=20) :: field
  integer :: f, k, w
  do f = 1, 3
    read (ifmt(f)(3:3), '(i1)') w
    do k = 1, ni
      field = ' '
      write (field(1:w), ifmt(f)) ivals(k)
      write (*, '(a,1x,i2,1x,a,a,a)') trim(ifmt(f)), k, '[', field(1:w), ']'
    end do
  end do
  do f = 1, 6
    read (rfmt(f)(3:3), '(i1)') w
    do k = 1, nr
      field = ' '
      write (field(1:w), rfmt(f)) rvals(k)
      write (*, '(a,1x,i2,1x,a,a,a)') trim(rfmt(f)), k, '[', field(1:w), ']'
    end do
  end do
end program numeric_fields
