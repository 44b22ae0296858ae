/*
 * Holds both tool tables; registering drops ids outside 1 to 35 and replaces an earlier factory.
 */
#include "tools/ToolForm.h"

std::array<TToolFormFactory, ToolIdCount> ToolFormFactories;
std::array<TToolForm*, ToolIdCount> ToolForms {};

void RegisterToolForm(int id, TToolFormFactory factory)
{
    if (id > 0 && id < ToolIdCount)
        ToolFormFactories[size_t(id)] = std::move(factory);
}
