#pragma once
// The Java VM the library lives in, and a JNIEnv for whichever thread needs one.
#include <jni.h>

namespace qjni {

/// Remembers the VM (from JNI_OnLoad); null forgets it (JNI_OnUnload).
void setVm(JavaVM* vm);
/// The VM, or null before JNI_OnLoad.
[[nodiscard]] JavaVM* vm();

/// The calling thread's env. A thread that is not attached yet (one the game started itself, or
/// one an SDK called back on) is attached here, once, and detached again when it ends. Null, with
/// one log line, when there is no VM or the VM refuses the thread.
[[nodiscard]] JNIEnv* currentEnv();

/// True when the calling thread was attached by currentEnv() (and will be detached at its end).
[[nodiscard]] bool attachedHere();

}  // namespace qjni
