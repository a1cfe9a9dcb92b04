#pragma once
// The application's side of the lower libraries' environments: what the physics world, the services
// and the vehicles reach above them, filled phase by phase as Brickfall starts and emptied as it
// goes. The services filled here live as long as the process; each takes what it needs at call time,
// so a call after the application went finds nothing and does nothing.

class qwApp;

namespace app {

// The sound device's messages go through the application's handler list.
void FillServicesMessages(qwApp& app);
// The sound manager's mute switches the GUI's click sounds.
void FillServicesGuiSound();
// The physics world's debug wireframe goes to the graphics manager.
void FillPhysicsDebugLines();
// Puts every slot the application filled back to its do-nothing base.
void EmptyEnvironments();

} // namespace app
