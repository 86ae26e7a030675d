/*
 * Makes all allocations behind the factories fail and checks that each Create function called here
 * returns null instead of throwing, then that the Destroy functions accept those null pointers.
 */
#include <gtest/gtest.h>

#include "runtime/platform/allocation.h"
#include "storage/database/song_fingerprint_database_factory.h"
#include "storage/database/song_fingerprint_database_generator_factory.h"
#include "storage/database/song_fingerprint_database_proxy_factory.h"
#include "storage/files/fingerprint_file_writer_factory.h"
#include "storage/matching/fingerprint_converter_factory.h"

namespace sonvik {
namespace {

TEST(StorageFactoryTest, EveryCreateGivesNullWhenItsMemoryCannotBeHad) {
  // The hook answers true on each call, so no allocation that consults it succeeds until it is
  // replaced.
  SetAllocationFaultForTesting([] { return true; });
  CSongFingerprintDatabase* store = CreateSongFingerprintDatabase();
  CSongFingerprintDatabaseGenerator* facade = CreateSongFingerprintDatabaseGenerator();
  CSongFingerprintDatabaseProxy* proxy = CreateSongFingerprintDatabaseProxy();
  CFingerprintConverter* converter = CreateFingerprintConverter();
  CFingerprintFileWriter* writer = CreateFingerprintFileWriter();
  // Lifted before the first check, so that the checks and the Destroy calls run with normal
  // allocation.
  SetAllocationFaultForTesting(nullptr);
  EXPECT_EQ(store, nullptr);
  EXPECT_EQ(facade, nullptr);
  EXPECT_EQ(proxy, nullptr);
  EXPECT_EQ(converter, nullptr);
  EXPECT_EQ(writer, nullptr);

  // Destroying what was not made leaves the pointers null.
  DestroySongFingerprintDatabase(store);
  DestroySongFingerprintDatabaseGenerator(facade);
  DestroySongFingerprintDatabaseProxy(proxy);
  EXPECT_EQ(store, nullptr);
  EXPECT_EQ(facade, nullptr);
  EXPECT_EQ(proxy, nullptr);
}

}  // namespace
}  // namespace sonvik
