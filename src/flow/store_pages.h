#pragma once
// The two store-page addresses the game can open: its own (where a good
// rating sends the player) and the house advert's other game. Build
// settings (VK_STORE_PAGE_URL, VK_HOUSE_AD_URL); https only.
namespace vk::store {

#ifndef VK_STORE_PAGE_URL
#define VK_STORE_PAGE_URL "https://vornakeltrix.example/store"
#endif
#ifndef VK_HOUSE_AD_URL
#define VK_HOUSE_AD_URL "https://vornakeltrix.example/games/skyline-couriers"
#endif

inline constexpr const char* kOwnPage = VK_STORE_PAGE_URL;
inline constexpr const char* kHouseAdPage = VK_HOUSE_AD_URL;

}  // namespace vk::store
