# Sound on a real Linux audio stack (label "audio"): a private PipeWire per
# test, its null sink's monitor recorded and measured. Skipped with the reason
# when the audio packages are missing. One at a time: each runs a sound
# server, and a loaded machine is what makes sound servers drop buffers.
if(TARGET zviewer AND TARGET zcontroller-sim)
  foreach(name tone slot ulaw record noserver)
    add_test(NAME audio_${name}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/audio/pipewire_test.sh ${name}
                     $<TARGET_FILE:zviewer> $<TARGET_FILE:zcontroller-sim>)
    set_tests_properties(audio_${name} PROPERTIES LABELS audio TIMEOUT 90 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
  endforeach()
endif()
