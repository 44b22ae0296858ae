// The tool palette opens the auto repeat window as tool 7.
#pragma once

void WireAutoRepeatTool();
