// Orlisk's resources: the dialog templates of its About box (100) and
// option dialogs (138, 156), the start-up picture (bitmap 132, 381 x 319),
// the logo (bitmap 134, 114 x 25) and the program icon (128). Registered
// once before the first dialog opens; a second call does nothing more.
#pragma once

namespace orlisk {
void RegisterOrliskResources();
}
