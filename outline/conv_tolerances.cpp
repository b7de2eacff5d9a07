#include "outline/conv_tolerances.h"

namespace orl::outline {

// Initialised as by init_convtol(), so that readers never see zeros even
// before the first conversion.
ConvTolerances convtol = {{1.0f, 0.0f, 0.0f, 2000.0f, 0.1f, 2.0f, 2.0f, 5.0f, 0.1f, 1e-5f,
                           50.0f, 0.1f}};

void init_convtol() {
  static const float defaults[12] = {1.0f, 0.0f, 0.0f, 2000.0f, 0.1f, 2.0f,
                                     2.0f, 5.0f, 0.1f, 1e-5f,  50.0f, 0.1f};
  for (int k = 0; k < 12; ++k) convtol.value[k] = defaults[k];
}

}  // namespace orl::outline
