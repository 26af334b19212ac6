# Fails when EXE loads Qt Gui or Qt Widgets.
execute_process(COMMAND ldd "${EXE}" OUTPUT_VARIABLE libs RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd failed on ${EXE}")
endif()
set(forbidden "libQt6(Widgets|Gui)")
if(ALLOW_GUI) # programs that lay out text for PDF files, never on a screen
  set(forbidden "libQt6Widgets")
endif()
if(libs MATCHES "${forbidden}")
  message(FATAL_ERROR "${EXE} loads a GUI library:\n${libs}")
endif()
message(STATUS "${EXE} links no GUI library")
