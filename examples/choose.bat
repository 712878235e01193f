@echo off
rem Enter goes on, Esc stops, any other key is another key.
rem "if errorlevel N" is true for every code of N or more, so the tests go from the highest
rem code down. No console is -1, below every test.
echo Enter: go on, Esc: stop
plovark.exe >nul
if errorlevel 28 goto other
if errorlevel 27 goto stop
if errorlevel 14 goto other
if errorlevel 13 goto go_on
if errorlevel 0 goto other
echo No console to read a key from.
goto end
:go_on
echo Going on.
goto end
:stop
echo Stopped.
exit /b 1
:other
echo Another key.
:end
