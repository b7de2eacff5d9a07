# Moving between characters, saving, the font header.
