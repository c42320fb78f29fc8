# One library per layer. A layer's sources are every .cpp/.h in its folder (and
# below), so adding a file never means editing a shared list.
#
# The layers are shared libraries: every test program links all of them, and static copies
# with debug information made each test program about 150 MB (over 9 GB for the suite).

set(VENDRAL_WARNINGS -Wall -Wextra -Wpedantic)

function(vendral_warnings target)
  target_compile_options(${target} PRIVATE ${VENDRAL_WARNINGS})
endfunction()

# Every file parses the same Qt and standard headers first, which is about half of what compiling
# it costs: each layer builds them once into a precompiled header. A layer's set holds only
# headers of the modules it links (models and l10n see QtCore alone).
set(VENDRAL_PCH_CORE <algorithm> <cmath> <functional> <memory> <optional> <utility> <QByteArray>
    <QDebug> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QObject> <QPointer>
    <QString> <QStringList> <QTimer>)
set(VENDRAL_PCH_GUI <QCoroTask> <QColor> <QImage> <QMouseEvent> <QPainter> <QPainterPath> <QPixmap>)
set(VENDRAL_PCH_WIDGETS <QApplication> <QHBoxLayout> <QLabel> <QPushButton> <QScrollArea> <QScrollBar>
    <QVBoxLayout> <QWidget>)
set(VENDRAL_PCH_TESTS <QSignalSpy> <QTest> <QtTest>)

# vendral_precompile(<target> <sets...>): the target's precompiled header, of the sets named
# (CORE, GUI, WIDGETS, TESTS).
function(vendral_precompile target)
  set(headers "")
  foreach(set IN LISTS ARGN)
    list(APPEND headers ${VENDRAL_PCH_${set}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# vendral_layer(<name> DEPS <targets...>)
function(vendral_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} SHARED ${sources})
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    vendral_warnings(${name})
    if(name MATCHES "^vendral_(models|l10n|logic)$")
      vendral_precompile(${name} CORE)
    elseif(name MATCHES "^vendral_(platform|services)$")
      vendral_precompile(${name} CORE GUI)
    else()
      vendral_precompile(${name} CORE GUI WIDGETS)
    endif()
  else()
    # A layer with nothing compiled yet still carries its dependencies.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()
