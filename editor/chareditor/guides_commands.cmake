# Guide lines, toggles, double click and point lists.
