# Questionnaire forms and result charts, the result-server client and the conversion's
# copy walk. The plain readers (EnqueteParse, ResultProtocol, EnqueteConvertWalk) also
# build natively for fuzzing.
add_library(rvd_enquete STATIC
  ${CMAKE_CURRENT_LIST_DIR}/EnqueteParse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResultProtocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnqueteConvertWalk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GdiplusShared.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnqueteForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnqueteResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResultConnection.cpp)
target_include_directories(rvd_enquete PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(rvd_enquete PUBLIC gdiplus gdi32 user32 ws2_32)
use_ansi_cp932(rvd_enquete)
