@echo off
rem The host's loop around a DOS mailer that runs in DOSBox on Windows. A DOS
rem batch file cannot start a Windows program, so the emulator is left after
rem every session: the mailer exits when its session has ended, the batch
rem file that started it ends, and the batch file ends the emulator. The
rem loop then runs repoll on the mailer's log with the same DOS paths the
rem mailer uses, and starts the emulator for the next session.
rem
rem   mailer-loop.bat [SESSIONS]    SESSIONS: how many, then stop; none or 0: for ever
rem
rem From the environment, each with its default:
rem   EMULATOR       runs one mailer session and returns when the emulator
rem                  has ended         dosbox.exe -conf C:\fido\dosbox.conf -noconsole
rem   STATION        the Windows folder that is the emulator's drive C
rem                                    C:\fido\drive_c
rem   REPOLL_DRIVES  the emulator's drives, as repoll is to see them
rem                                    C=%STATION%
rem   KVT, TASK      the mailer directory and task, as the mailer has them
rem                                    C:\MAILER, none
rem   SESSION_LOG    the mailer's session log, as a DOS path
rem                                    C:\BT\BINK.LOG
rem   REPOLL         the program       repoll.exe
rem
rem The emulator and repoll run with the same environment and the same
rem Windows clock: the mailer stamps its log with the emulator's clock, and
rem repoll looks for the entries of the current and previous minute. What
rem repoll cannot do it says on standard error, one line for the run. Each
rem broken call is answered once: the run after it polls the node, and its
rem record in the mailer directory (REPOLL.DAT, REPOLL<task>.DAT) keeps the
rem runs after it from polling for it again. A Ctrl+C that stops repoll stops
rem the loop too.
setlocal EnableExtensions
if not defined STATION set "STATION=C:\fido\drive_c"
if not defined EMULATOR set "EMULATOR=dosbox.exe -conf C:\fido\dosbox.conf -noconsole"
if not defined REPOLL set "REPOLL=repoll.exe"
if not defined SESSION_LOG set "SESSION_LOG=C:\BT\BINK.LOG"
if not defined REPOLL_DRIVES set "REPOLL_DRIVES=C=%STATION%"
if not defined KVT set "KVT=C:\MAILER"
set "SESSIONS=%~1"
if not defined SESSIONS set "SESSIONS=0"
set /a COUNT=0

:session
rem One session; its end ends the emulator, which "start /wait" waits for.
start "" /wait %EMULATOR%
"%REPOLL%" %SESSION_LOG%
rem STATUS_CONTROL_C_EXIT: repoll was stopped by Ctrl+C or Ctrl+Break.
if %ERRORLEVEL% EQU -1073741510 exit /b 1
set /a COUNT+=1
if %SESSIONS% GTR 0 if %COUNT% GEQ %SESSIONS% exit /b 0
goto session
