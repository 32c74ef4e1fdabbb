# seam_symbols(<binary> <out>): the symbols of the test seams that `nm -C`
# finds in <binary>: WinHTTP fault injection and call recording, and the
# window's screenshot. The programs hold at most the seam's null hook.
set(VANTREL_SEAM_SYMBOLS
  WinHttpFailCall WinHttpClearFaults WinHttpRecordCalls CallMustFail
  ScreenshotWhenSettled HoldScreenshot ReleaseScreenshot)

function(seam_symbols binary out)
  find_program(NM nm REQUIRED)
  execute_process(COMMAND ${NM} -C ${binary}
    RESULT_VARIABLE result OUTPUT_VARIABLE symbols ERROR_VARIABLE said)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm ${binary}: ${said}")
  endif()
  set(found "")
  foreach(name IN LISTS VANTREL_SEAM_SYMBOLS)
    if(symbols MATCHES "[ :]${name}\\(")
      list(APPEND found ${name})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
