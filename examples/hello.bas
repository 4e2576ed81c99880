10 REM The bundled example of make run: compiled and run in the simulator
20 PRINT "HELLO FROM KORVALE"
