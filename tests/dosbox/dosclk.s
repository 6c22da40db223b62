# DOSCLK.COM: one entry of a mailer's log, stamped with the DOS clock as the
# mailer stamps its entries. "DOSCLK ? Carrier lost (2:241/12.0)" writes
#   ? 26 Dec 24:00:03 Carrier lost (2:241/12.0)
# and a CR LF to standard output, for a batch file to append to the log with
# ">>": the first word of the command tail, the DOS date and time, the rest of
# the tail without its trailing blanks. Without a tail it writes the stamp
# alone. It ends with the DOS clock's hour as its exit code, which a batch
# file reads with IF ERRORLEVEL: a DOS clock that ran on past midnight without
# a new date (DOSBox 0.74) gives 24 and more.
#
# Assembled with the x86 GNU assembler as a 16-bit flat binary loaded at 100h:
#   as --32 -o dosclk.o dosclk.s
#   ld -m elf_i386 -Ttext=0x100 --oformat=binary -e start -o DOSCLK.COM dosclk.o

        .intel_syntax noprefix
        .code16
        .text
        .globl start

        # A .COM program begins with CS, DS, ES and SS on its PSP, whose byte
        # 80h holds the length of the command tail and 81h on the tail.
        .equ tail_length, 0x80
        .equ tail, 0x81

start:
        cld
        mov ah, 0x2a            # DOS get date: DH month, DL day
        int 0x21
        mov month, dh
        mov day, dl
        mov ah, 0x2c            # DOS get time: CH hour, CL minute, DH second
        int 0x21
        mov hour, ch
        mov minute, cl
        mov second, dh

        mov di, offset line
        mov si, tail
        mov bl, byte ptr ds:tail_length
        xor bh, bh
        add bx, si              # BX: the end of the tail

drop_trailing_blanks:
        cmp bx, si
        jbe stamp
        cmp byte ptr [bx - 1], ' '
        jne drop_leading_blanks
        dec bx
        jmp drop_trailing_blanks

drop_leading_blanks:
        cmp byte ptr [si], ' '
        jne copy_mark
        inc si
        jmp drop_leading_blanks

copy_mark:
        movsb
        mov al, ' '
        stosb

stamp:
        mov al, day
        call two_digits
        mov al, ' '
        stosb
        push si
        mov al, month           # 1 to 12: its three letters in month_names
        dec al
        mov ah, 3
        mul ah
        mov si, offset month_names
        add si, ax
        movsb
        movsb
        movsb
        pop si
        mov al, ' '
        stosb
        mov al, hour
        call two_digits
        mov al, ':'
        stosb
        mov al, minute
        call two_digits
        mov al, ':'
        stosb
        mov al, second
        call two_digits

copy_rest:
        cmp si, bx
        jae line_end
        movsb
        jmp copy_rest

line_end:
        mov ax, 0x0a0d          # CR, then LF
        stosw

        mov ah, 0x40            # DOS write: BX handle, CX bytes, DX buffer
        mov bx, 1               # standard output
        mov cx, di
        sub cx, offset line
        mov dx, offset line
        int 0x21

        mov ah, 0x4c            # DOS exit with the code in AL
        mov al, hour
        int 0x21

# AL (0 to 99) as two decimal digits at DI.
two_digits:
        aam                     # AH: the tens, AL: the units
        add ax, 0x3030
        xchg al, ah
        stosw
        ret

month_names:
        .ascii "JanFebMarAprMayJunJulAugSepOctNovDec"
day:    .byte 0
month:  .byte 0
hour:   .byte 0
minute: .byte 0
second: .byte 0
# The longest line: a tail of 127 bytes, the stamp and the line end.
line:   .space 160
