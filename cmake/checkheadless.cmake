# Fails when a source file in DIR includes a header of Qt Gui or Qt Widgets (core/ must run
# without a screen).
file(GLOB files "${DIR}/*.h" "${DIR}/*.cpp")
set(gui_headers
  QtGui QtWidgets QtPrintSupport QApplication QGuiApplication QWidget QDialog QMessageBox QCursor
  QColor QFont QFontMetrics QIcon QPixmap QImage QPainter QPalette QScreen QKeyEvent QMouseEvent
  QBrush QPen QClipboard QDesktopServices QAction QValidator QStandardItemModel QTextDocument
  QLineEdit QLabel QComboBox QPushButton QTableView QTreeView QLayout QVBoxLayout QHBoxLayout
  QListWidget QTextEdit QCheckBox QSpinBox QMainWindow QStyle QPrinter QPdfWriter)
list(JOIN gui_headers "|" alternatives)
set(bad "")
foreach(f IN LISTS files)
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${alternatives})(/[^>\"]*)?[>\"]")
  foreach(l IN LISTS lines)
    get_filename_component(name "${f}" NAME)
    string(APPEND bad "  ${name}: ${l}\n")
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "core/ must not include Qt Gui or Widgets headers:\n${bad}")
endif()
