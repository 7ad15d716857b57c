# Collection board: the board window's plain parts (orders, picks, layout, colours).
file(GLOB TEACHER_BOARD_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
add_library(teacher_board STATIC ${TEACHER_BOARD_SOURCES})
target_include_directories(teacher_board PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(teacher_board PUBLIC teacher_app classlib stroke ole32 d2d1 windowscodecs)
use_ansi_cp932(teacher_board)
