# The outline-function commands and the clipboard in the editor.
