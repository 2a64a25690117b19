# giflib is the reference decoder the GIF tests hold ours against.
find_library(ZV_GIFLIB gif REQUIRED)
target_link_libraries(test_rv_graphics PRIVATE ${ZV_GIFLIB})
