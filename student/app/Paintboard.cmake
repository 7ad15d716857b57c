# The paintboard's sources (canvas, scene, recovery file), listed once for whichever
# target builds them.
set(PAINTBOARD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RecoveryFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AtomicFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/d2dControlPaintboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/d2dControlPaintboardExport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/d2dScenePaintboard.cpp)
