// The layer's own filters, the same over every backend: network providers,
// the infinite tee and the MPEG-2 demultiplexer.
#pragma once

#include <memory>

#include "platform/bda/media_stream.h"
#include "platform/bda/object.h"

namespace plat::bda::detail {

std::shared_ptr<Object> MakeNetworkProvider(const Guid& classId);
std::shared_ptr<Object> MakeInfTee();
std::shared_ptr<Object> MakeDemultiplexer();
std::shared_ptr<Object> MakeDeviceEnum();

// True for a transport stream as the tee and demultiplexer take it.
bool IsTransportStream(const MediaType& type);
MediaType TransportStreamType();

}  // namespace plat::bda::detail
