// What the pipeline's source files share (not for callers).
#pragma once

#include <string>
#include <vector>

#include "pipeline/run/conversion_pipeline.h"

// The message callback handed to the engines: the running pipeline's
// listing (level 0 texts at level 1, empty texts dropped).
void pipeline_engine_message(int level, const char* text);

// Fills the export engines of the table with the real ones.
void SetExportEngines(PipelineEngines& e);

// Registers the texts of the export runs.
void RegisterExportTexts();

// The character numbers of a BE or ZK font, from its header's index (no
// character is read); empty when the font cannot be opened or its header
// is damaged. `heights` tells whether the header holds its cap height,
// x-height and descender.
std::vector<int> font_character_numbers(const std::string& path, bool* heights = nullptr);
