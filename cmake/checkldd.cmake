# Fails when EXE loads Qt Gui or Qt Widgets.
execute_process(COMMAND ldd "${EXE}" OUTPUT_VARIABLE libs RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd failed on ${EXE}")
endif()
if(libs MATCHES "libQt6(Widgets|Gui)")
  message(FATAL_ERROR "${EXE} loads a GUI library:\n${libs}")
endif()
message(STATUS "${EXE} links no GUI library")
