// The box programs and scripts as Qt resources ":/box/<NAME>" (BK, RB, DF, ...), each the
// raw bytes of the file. Linked from tk_box_resources (the receiver build, shipped) or
// tk_box_resources_host (the build for this machine, for the simulated receiver).
#pragma once

// Registers the resources; call once before the first QFile(":/box/...").
void tkInitBoxResources();
