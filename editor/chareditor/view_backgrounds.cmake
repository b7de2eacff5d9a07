# Backgrounds in the editor window.
