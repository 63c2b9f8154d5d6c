#pragma once

// The library's contexts by native handle: the answer to "which of ours is
// current" once the driver has named the native context.

#include <cstddef>
#include <memory>
#include <string>

namespace renderer {

class GLContext;

namespace context_registry {

void Add(void* native_context, std::weak_ptr<GLContext> context);
// Forgets `native_context` unless a live context has taken its handle since.
void RemoveIfExpired(void* native_context);
// The live context registered for `native_context`, or null.
std::shared_ptr<GLContext> Find(void* native_context);

// How many live contexts (windows) there are, abandoned ones not counted.
std::size_t LiveCount();

// The message for an operation that needs a current context and finds none:
// it tells to make one current when windows exist, to create one otherwise.
std::string NoCurrentContextMessage();

}  // namespace context_registry

}  // namespace renderer
