# The paintboard's sources (canvas, scenes, recovery file, controller and dialog), listed
# once; student_app builds them with the rest of the student program.
set(PAINTBOARD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RecoveryFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AtomicFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/d2dControlPaintboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/d2dControlPaintboardExport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/d2dScenePaintboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PaintboardPrompts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PaintboardTask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/d2dScenePaintboardConfirm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/d2dControllerPaintboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dlgPaintboard.cpp)

# The button pictures, drawn at build time into OUTDIR with a resource-script fragment
# (paintboard_buttons.rc) naming them; TARGET_NAME is the custom target that makes them.
function(paintboard_button_art target_name outdir)
  add_custom_command(OUTPUT ${outdir}/paintboard_buttons.rc
    COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/paintboard_art.sh ${outdir}
    DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/paintboard_art.sh
    VERBATIM)
  add_custom_target(${target_name} DEPENDS ${outdir}/paintboard_buttons.rc)
endfunction()
