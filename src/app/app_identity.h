#pragma once

// The names settings are filed under; set right after the application object is made.
namespace AppIdentity {
void apply();
} // namespace AppIdentity
