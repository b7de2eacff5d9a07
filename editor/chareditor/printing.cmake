# Printing a character.
